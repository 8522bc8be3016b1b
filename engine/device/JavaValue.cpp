/*
 * Names the Java type a JavaValue holds by its variant index, so the cases must keep the order of
 * the variant's alternatives.
 */
#include "engine/device/JavaValue.h"

namespace Engine {

const char* JavaTypeName(const JavaValue& value) {
    switch (value.index()) {
        case 0: return "void";
        case 1: return "boolean";
        case 2: return "int";
        case 3: return "long";
        case 4: return "String";
        case 5: return "int[]";
        case 6: return "long[]";
        default: return "an object";
    }
}

}  // namespace Engine
