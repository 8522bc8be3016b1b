#pragma once
#include <optional>
#include <string>
#include <vector>

#include "driver/ScriptParser.h"

namespace Engine {
class Object;
class Runtime;
}  // namespace Engine

namespace Driver {

// What a step acts on: a path of object names from a scene root ("Main/ChartList/NewChartButton"),
// `name:Star3` (the first active object of that name) or `text:"Give Stars!"` (the first active
// object whose text is that). "First" is the order the tree is drawn in: the active scene's
// roots, then the kept ones, each depth first.
class Target {
public:
    enum class Kind { Path, Name, Text };

    // nullopt and a reason for an empty path or name.
    static std::optional<Target> Parse(const Token& token, std::string& error);

    Kind kind() const { return kind_; }
    const std::string& value() const { return value_; }
    // As a script would write it.
    std::string Describe() const;

    // The object named, or nullptr. A path finds inactive objects too (so `expect X hidden`
    // can tell "hidden" from "not there"); a name or a text finds active objects only.
    Engine::Object* Find(const Engine::Runtime& runtime) const;
    // Every active object that matches, in draw order.
    std::vector<Engine::Object*> FindAll(const Engine::Runtime& runtime) const;

private:
    bool Matches(const Engine::Object& o) const;
    Kind kind_ = Kind::Path;
    std::string value_;
};

}  // namespace Driver
