#pragma once
#include <map>
#include <memory>
#include <string>

namespace Engine {

// A shader name and named float properties. Materials are shared objects: renderers that use
// the same one change together, unless one asks for its own copy (SpriteRenderer::material()).
class Material {
public:
    // The rounded-corner shader and its properties: corner flags (1 rounded, 0 square), the
    // corner radius (a fraction of the shorter side) and the inverted, filleted form.
    static constexpr const char* kRoundedCorners = "RoundedCorners";
    static constexpr const char* kTopLeft = "_TL";
    static constexpr const char* kTopRight = "_TR";
    static constexpr const char* kBottomLeft = "_BL";
    static constexpr const char* kBottomRight = "_BR";
    static constexpr const char* kRadius = "_Radius";
    static constexpr const char* kInvert = "_Invert";

    Material() = default;
    Material(std::string name, std::string shader) : name(std::move(name)), shader(std::move(shader)) {}

    // A rounded-corner material: all four corners rounded, radius 0.25, not inverted.
    static std::shared_ptr<Material> RoundedCorners(std::string name = "RoundedSquare");

    std::string name;
    std::string shader;

    void SetFloat(const std::string& property, float value) { floats_[property] = value; }
    // 0 for a property never set.
    float GetFloat(const std::string& property) const;
    bool HasProperty(const std::string& property) const { return floats_.count(property) > 0; }
    const std::map<std::string, float>& floats() const { return floats_; }

    // A copy with the same properties, named "<name> (Instance)".
    std::shared_ptr<Material> Clone() const;

private:
    std::map<std::string, float> floats_;
};

}  // namespace Engine
