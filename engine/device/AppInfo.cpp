/*
 * Answers questions about the build from fixed names and one process-wide development flag, off
 * until SetDevelopmentBuild turns it on.
 */
#include "engine/device/AppInfo.h"

#include "engine/Version.h"

namespace Engine {

bool AppInfo::developmentBuild_ = false;

std::string AppInfo::Version() { return kAppVersion; }
std::string AppInfo::ProductName() { return kAppName; }
std::string AppInfo::CompanyName() { return "Larkspur Family"; }
bool AppInfo::IsDevelopmentBuild() { return developmentBuild_; }
void AppInfo::SetDevelopmentBuild(bool on) { developmentBuild_ = on; }

}  // namespace Engine
