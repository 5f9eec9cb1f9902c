#pragma once

// Reading and writing typed records (declared with engine/resources/RecordFields.h).
//
// Reading keeps the struct's default for a member that is missing; a member
// of the wrong type keeps its default too and logs one line naming the
// context (file) and the field. Unknown members are ignored. An enumeration
// declared with KX_RECORD_ENUM is read from its name (an unknown name keeps
// the default); a record's KxCheckRecord runs after its members are read.
// Writing emits the fields in declaration order, enums as integers or names.
//
// Supported field types: bool, integers, float, double, std::string, enums,
// other records, and std::vector / std::array / std::optional /
// std::map<std::string, T> of those, plus raw nlohmann::json.

#include "engine/resources/NumberCast.h"
#include "engine/resources/RecordFields.h"
#include "engine/resources/Resources.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace kestrix::engine {
namespace records_detail {

/// Where a value sits in its document ("moves[2].damage"); lives on the stack
/// and is only turned into text when something is wrong.
struct FieldPath {
    const FieldPath* parent = nullptr;
    std::string_view name;
    std::size_t index = 0;
    bool isIndex = false;
};

struct ReadScope {
    std::string_view context;
    /// Problems logged so far, and where the first one's text goes (when wanted).
    mutable int problems = 0;
    std::string* firstProblem = nullptr;
    /// A strict read refuses what a lenient one would clamp, and says so.
    bool strict = false;
};

/// The names of a KX_RECORD_ENUM enumeration, for messages ("a, b or c").
template <class E>
std::string EnumNameList() {
    std::string out;
    using Names = RecordEnumNames<E>;
    for (std::size_t i = 0; i < Names::kCount; ++i) {
        if (i > 0) out += (i + 1 == Names::kCount) ? " or " : ", ";
        out += '"';
        out.append(Names::Names()[i].name);
        out += '"';
    }
    return out;
}

template <class T>
concept Checked = requires(T& value, RecordCheck& check) {
    KxCheckRecord(value, check);
};

// Non-template halves, in Records.cpp.
void ReportMistyped(const ReadScope& scope, const FieldPath* path, std::string_view expected, std::string_view got);
void ReportProblem(const ReadScope& scope, const FieldPath* path, std::string_view problem);
[[nodiscard]] double FloatForJson(float value);
[[nodiscard]] std::string DumpCompact(const nlohmann::ordered_json& json);

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsStdArray : std::false_type {};
template <class T, std::size_t N>
struct IsStdArray<std::array<T, N>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsStringMap : std::false_type {};
template <class T, class C, class A>
struct IsStringMap<std::map<std::string, T, C, A>> : std::true_type {};
template <class T>
inline constexpr bool kIsJson = std::is_same_v<T, nlohmann::json> || std::is_same_v<T, nlohmann::ordered_json>;
template <class>
inline constexpr bool kUnsupported = false;

template <class Int, class Json>
bool ReadInteger(const Json& j, Int& out, const FieldPath* path, const ReadScope& scope) {
    static_assert(!std::is_same_v<Int, char>, "use int8_t/uint8_t for small integer fields");
    constexpr Int kMin = std::numeric_limits<Int>::min();
    constexpr Int kMax = std::numeric_limits<Int>::max();
    const auto outOfRange = [&] {
        ReportProblem(scope, path,
                      "expected integer in [" + std::to_string(kMin) + ", " + std::to_string(kMax) + "], got " +
                          j.dump());
        return false;
    };
    if (j.is_number_unsigned()) {
        const auto v = j.template get<std::uint64_t>();
        if (!std::in_range<Int>(v)) return outOfRange();
        out = static_cast<Int>(v);
        return true;
    }
    if (j.is_number_integer()) {
        const auto v = j.template get<std::int64_t>();
        if (!std::in_range<Int>(v)) return outOfRange();
        out = static_cast<Int>(v);
        return true;
    }
    if (j.is_number_float()) {
        const double d = j.template get<double>();
        if (!std::isfinite(d) || d != std::trunc(d)) {
            ReportProblem(scope, path, "expected integer, got " + j.dump());
            return false;
        }
        // max + 1 is a power of two, exact as a double, so the upper test is exact too.
        if (d < static_cast<double>(kMin) || d >= static_cast<double>(kMax) + 1.0) return outOfRange();
        out = static_cast<Int>(d);
        return true;
    }
    ReportMistyped(scope, path, "integer", j.type_name());
    return false;
}

template <class T, class Json>
bool ReadValue(const Json& j, T& out, const FieldPath* path, const ReadScope& scope);

/// A KX_RECORD_ARRAY_FORM record from its array form: one element per field.
template <class T, class Json>
bool ReadPositional(const Json& j, T& out, const FieldPath* path, const ReadScope& scope) {
    std::size_t fields = 0;
    KxVisitRecord(out, [&](const char*, auto&) { ++fields; });
    if (j.size() != fields) {
        ReportProblem(scope, path, "expected " + std::to_string(fields) + " elements, got " + std::to_string(j.size()));
        return false;
    }
    std::size_t i = 0;
    KxVisitRecord(out, [&](const char*, auto& field) {
        const FieldPath at{path, {}, i, true};
        ReadValue(j[i], field, &at, scope);
        ++i;
    });
    if constexpr (Checked<T>) {
        RecordCheck check(scope, path);
        KxCheckRecord(out, check);
    }
    return true;
}

/// Reads `j` into `out`; returns false (after logging) when `j` is of the
/// wrong kind, leaving `out` as it was.
template <class T, class Json>
bool ReadValue(const Json& j, T& out, const FieldPath* path, const ReadScope& scope) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) {
            ReportMistyped(scope, path, "boolean", j.type_name());
            return false;
        }
        out = j.template get<bool>();
        return true;
    } else if constexpr (NamedEnum<T>) {
        if (!j.is_string()) {
            ReportMistyped(scope, path, "string", j.type_name());
            return false;
        }
        const std::string& name = j.template get_ref<const std::string&>();
        for (std::size_t i = 0; i < RecordEnumNames<T>::kCount; ++i) {
            if (RecordEnumNames<T>::Names()[i].name == name) {
                out = RecordEnumNames<T>::Names()[i].value;
                return true;
            }
        }
        ReportProblem(scope, path, "is \"" + name + "\", expected " + EnumNameList<T>());
        return false;
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> raw{};
        if (!ReadInteger(j, raw, path, scope)) return false;
        out = static_cast<T>(raw);
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        return ReadInteger(j, out, path, scope);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) {
            ReportMistyped(scope, path, "number", j.type_name());
            return false;
        }
        const double d = j.template get<double>();
        // A double beyond float's range would turn into infinity (undefined, strictly).
        T value{};
        bool fits = std::isfinite(d);
        if constexpr (std::is_same_v<T, float>) {
            fits = ToFloat(d, value);
        } else {
            value = static_cast<T>(d);
        }
        if (!fits) {
            ReportProblem(scope, path,
                          std::string(std::is_same_v<T, float> ? "expected a number within float range"
                                                               : "expected a finite number") +
                              ", got " + j.dump());
            return false;
        }
        out = value;
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) {
            ReportMistyped(scope, path, "string", j.type_name());
            return false;
        }
        out = j.template get_ref<const std::string&>();
        return true;
    } else if constexpr (kIsJson<T>) {
        out = T(j);
        return true;
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) {
            ReportMistyped(scope, path, "array", j.type_name());
            return false;
        }
        T items;
        items.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            // A bad element becomes a default one, so positions stay meaningful.
            typename T::value_type item{};
            const FieldPath at{path, {}, i, true};
            ReadValue(j[i], item, &at, scope);
            items.push_back(std::move(item));
        }
        out = std::move(items);
        return true;
    } else if constexpr (IsStdArray<T>::value) {
        if (!j.is_array()) {
            ReportMistyped(scope, path, "array", j.type_name());
            return false;
        }
        if (j.size() != out.size()) {
            ReportProblem(scope, path,
                          "expected " + std::to_string(out.size()) + " elements, got " + std::to_string(j.size()));
        }
        for (std::size_t i = 0; i < j.size() && i < out.size(); ++i) {
            const FieldPath at{path, {}, i, true};
            ReadValue(j[i], out[i], &at, scope);
        }
        return true;
    } else if constexpr (IsOptional<T>::value) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        typename T::value_type value = out.has_value() ? *out : typename T::value_type{};
        if (!ReadValue(j, value, path, scope)) return false;
        out = std::move(value);
        return true;
    } else if constexpr (IsStringMap<T>::value) {
        if (!j.is_object()) {
            ReportMistyped(scope, path, "object", j.type_name());
            return false;
        }
        T items;
        for (auto it = j.begin(); it != j.end(); ++it) {
            typename T::mapped_type item{};
            const FieldPath at{path, it.key(), 0, false};
            ReadValue(it.value(), item, &at, scope);
            items.emplace(it.key(), std::move(item));
        }
        out = std::move(items);
        return true;
    } else if constexpr (Record<T>) {
        if constexpr (RecordArrayForm<T>::value) {
            if (j.is_array()) return ReadPositional(j, out, path, scope);
        }
        if (!j.is_object()) {
            ReportMistyped(scope, path, "object", j.type_name());
            return false;
        }
        KxVisitRecord(out, [&](const char* name, auto& field) {
            const auto it = j.find(name);
            if (it == j.end()) return;  // missing: the default stays
            const FieldPath at{path, name, 0, false};
            ReadValue(*it, field, &at, scope);
        });
        if constexpr (Checked<T>) {
            RecordCheck check(scope, path);
            KxCheckRecord(out, check);
        }
        return true;
    } else {
        static_assert(kUnsupported<T>, "field type not supported by KX_RECORD");
        return false;
    }
}

template <class T>
nlohmann::ordered_json WriteValue(const T& value) {
    using nlohmann::ordered_json;
    if constexpr (std::is_same_v<T, bool>) {
        return ordered_json(value);
    } else if constexpr (NamedEnum<T>) {
        for (std::size_t i = 0; i < RecordEnumNames<T>::kCount; ++i) {
            if (RecordEnumNames<T>::Names()[i].value == value)
                return ordered_json(std::string(RecordEnumNames<T>::Names()[i].name));
        }
        return ordered_json(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_enum_v<T>) {
        return ordered_json(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_integral_v<T>) {
        static_assert(!std::is_same_v<T, char>, "use int8_t/uint8_t for small integer fields");
        return ordered_json(value);
    } else if constexpr (std::is_same_v<T, float>) {
        return ordered_json(FloatForJson(value));
    } else if constexpr (std::is_floating_point_v<T>) {
        return ordered_json(static_cast<double>(value));
    } else if constexpr (std::is_same_v<T, std::string>) {
        return ordered_json(value);
    } else if constexpr (kIsJson<T>) {
        return ordered_json(value);
    } else if constexpr (IsVector<T>::value || IsStdArray<T>::value) {
        ordered_json items = ordered_json::array();
        if constexpr (std::is_same_v<typename T::value_type, bool>) {
            for (const bool item : value) items.push_back(ordered_json(item));
        } else {
            for (const auto& item : value) items.push_back(WriteValue(item));
        }
        return items;
    } else if constexpr (IsOptional<T>::value) {
        return value.has_value() ? WriteValue(*value) : ordered_json(nullptr);
    } else if constexpr (IsStringMap<T>::value) {
        ordered_json items = ordered_json::object();
        for (const auto& [key, item] : value) items[key] = WriteValue(item);
        return items;
    } else if constexpr (Record<T>) {
        ordered_json object = ordered_json::object();
        KxVisitRecord(value, [&](const char* name, const auto& field) { object[name] = WriteValue(field); });
        return object;
    } else {
        static_assert(kUnsupported<T>, "field type not supported by KX_RECORD");
        return {};
    }
}

}  // namespace records_detail

/// Fills `out` from `json`; `context` (usually the resource path) starts every
/// log line. Returns false, leaving `out` untouched, only when the top level
/// is of the wrong kind; bad members are logged and keep their defaults.
template <class T, class Json>
[[nodiscard]] bool ParseRecord(const Json& json, T& out, std::string_view context) {
    return records_detail::ReadValue(json, out, nullptr, records_detail::ReadScope{context});
}

/// ParseRecord that also fails when any member was mistyped, out of range or
/// refused by a check (each logged as usual); the first problem's text goes to
/// `firstProblem` when given. `out` holds what was read either way.
template <class T, class Json>
[[nodiscard]] bool ParseRecordStrict(const Json& json, T& out, std::string_view context,
                                     std::string* firstProblem = nullptr) {
    const records_detail::ReadScope scope{context, 0, firstProblem, true};
    const bool read = records_detail::ReadValue(json, out, nullptr, scope);
    return read && scope.problems == 0;
}

/// ParseRecord on the JSON asset at `resourcePath`; false when it cannot be loaded.
template <class T>
[[nodiscard]] bool LoadRecord(std::string_view resourcePath, T& out) {
    const Resources::Json doc = Resources::LoadJson(resourcePath);
    return doc != nullptr && ParseRecord(*doc, out, resourcePath);
}

/// `value` as JSON, members in declaration order.
template <class T>
[[nodiscard]] nlohmann::ordered_json WriteRecord(const T& value) {
    return records_detail::WriteValue(value);
}

/// `value` as compact JSON text (no whitespace).
template <class T>
[[nodiscard]] std::string WriteRecordText(const T& value) {
    return records_detail::DumpCompact(WriteRecord(value));
}

/// `json[key]` when `json` is an object holding `key` with a value of T's kind
/// that T can hold (an integer type takes only whole numbers in its range),
/// otherwise `fallback`. Unlike json::value it never throws on a mistyped field,
/// so a broken content file degrades to the default instead of ending the game.
template <class T, class Json>
[[nodiscard]] T JsonOr(const Json& json, std::string_view key, T fallback) {
    if (!json.is_object()) return fallback;
    auto it = json.find(key);
    if (it == json.end()) return fallback;
    if constexpr (std::is_same_v<T, bool>) {
        return it->is_boolean() ? it->template get<bool>() : fallback;
    } else if constexpr (std::is_integral_v<T>) {
        if (it->is_number_unsigned()) {
            const auto v = it->template get<std::uint64_t>();
            return std::in_range<T>(v) ? static_cast<T>(v) : fallback;
        }
        if (it->is_number_integer()) {
            const auto v = it->template get<std::int64_t>();
            return std::in_range<T>(v) ? static_cast<T>(v) : fallback;
        }
        if (!it->is_number_float()) return fallback;
        // A float counts only when it is a whole number the type can hold.
        const double d = it->template get<double>();
        if (!std::isfinite(d) || d != std::trunc(d)) return fallback;
        constexpr double kLow = static_cast<double>(std::numeric_limits<T>::min());
        constexpr double kHigh = static_cast<double>(std::numeric_limits<T>::max()) + 1.0;  // exact, see ReadInteger
        return d >= kLow && d < kHigh ? static_cast<T>(d) : fallback;
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!it->is_number()) return fallback;
        const double d = it->template get<double>();
        if constexpr (std::is_same_v<T, float>) {
            float value = 0.0f;
            return ToFloat(d, value) ? value : fallback;
        } else {
            return std::isfinite(d) ? static_cast<T>(d) : fallback;
        }
    } else if constexpr (std::is_same_v<T, std::string>) {
        return it->is_string() ? it->template get<std::string>() : fallback;
    } else {
        static_assert(std::is_same_v<T, bool>, "JsonOr reads booleans, numbers and strings");
    }
}

}  // namespace kestrix::engine
