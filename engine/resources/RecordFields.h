#pragma once

// Declaring typed records: the field list of a struct (KX_RECORD), the names
// of an enumeration (KX_RECORD_ENUM) and the checks run after a read
// (KxCheckRecord). Declarations only, so the headers of records stay light;
// reading and writing them is in engine/resources/Records.h.
//
//   struct HitRecord { int damage = 10; float push = 1.5f; std::string sound; };
//   KX_RECORD(HitRecord, damage, push, sound)          // after the struct, same namespace
//
//   struct Wrapped { int a = 0; KX_RECORD_FRIEND(Wrapped, a) };   // or inside it
//
//   enum class Blend { Add, Mix };
//   KX_RECORD_ENUM(Blend, {Blend::Add, "additive"}, {Blend::Mix, "normal"})   // any enclosing namespace of kestrix::engine
//
//   void KxCheckRecord(HitRecord& r, engine::RecordCheck& check) {   // same namespace as the record
//       check.Clamp("damage", r.damage, 0, 999);
//   }
//
// A check must be declared where the record is (its header), so that every reader
// of the record runs it.

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

// One rescan level per group of four; 4^4 levels cover records of up to 256 fields.
#define KX_DETAIL_PARENS ()
#define KX_DETAIL_EXPAND(...) KX_DETAIL_EXPAND3(KX_DETAIL_EXPAND3(KX_DETAIL_EXPAND3(KX_DETAIL_EXPAND3(__VA_ARGS__))))
#define KX_DETAIL_EXPAND3(...) KX_DETAIL_EXPAND2(KX_DETAIL_EXPAND2(KX_DETAIL_EXPAND2(KX_DETAIL_EXPAND2(__VA_ARGS__))))
#define KX_DETAIL_EXPAND2(...) KX_DETAIL_EXPAND1(KX_DETAIL_EXPAND1(KX_DETAIL_EXPAND1(KX_DETAIL_EXPAND1(__VA_ARGS__))))
#define KX_DETAIL_EXPAND1(...) __VA_ARGS__
#define KX_DETAIL_FOR_EACH(macro, record, ...) \
    __VA_OPT__(KX_DETAIL_EXPAND(KX_DETAIL_FOR_EACH_STEP(macro, record, __VA_ARGS__)))
#define KX_DETAIL_FOR_EACH_STEP(macro, record, first, ...) \
    macro(record, first) __VA_OPT__(KX_DETAIL_FOR_EACH_AGAIN KX_DETAIL_PARENS(macro, record, __VA_ARGS__))
#define KX_DETAIL_FOR_EACH_AGAIN() KX_DETAIL_FOR_EACH_STEP
#define KX_DETAIL_VISIT_FIELD(record, field) kxVisitor(#field, record.field);

#define KX_DETAIL_VISITORS(prefix, Type, ...)                                \
    template <class KxVisitor>                                               \
    prefix void KxVisitRecord(Type& kxRecord, KxVisitor&& kxVisitor) {       \
        (void)kxRecord;                                                      \
        (void)kxVisitor;                                                     \
        KX_DETAIL_FOR_EACH(KX_DETAIL_VISIT_FIELD, kxRecord, __VA_ARGS__)     \
    }                                                                        \
    template <class KxVisitor>                                               \
    prefix void KxVisitRecord(const Type& kxRecord, KxVisitor&& kxVisitor) { \
        (void)kxRecord;                                                      \
        (void)kxVisitor;                                                     \
        KX_DETAIL_FOR_EACH(KX_DETAIL_VISIT_FIELD, kxRecord, __VA_ARGS__)     \
    }

/// Declares the JSON fields of `Type`, in order. Place after the struct, in its namespace.
#define KX_RECORD(Type, ...) KX_DETAIL_VISITORS(inline, Type, __VA_ARGS__)
/// The same, placed inside the struct (found by argument-dependent lookup only).
#define KX_RECORD_FRIEND(Type, ...) KX_DETAIL_VISITORS(friend, Type, __VA_ARGS__)

namespace kestrix::engine {
namespace records_detail {

struct ProbeVisitor {
    template <class Field>
    void operator()(const char*, Field&) const {}
};

struct FieldPath;
struct ReadScope;

}  // namespace records_detail

/// A type declared with KX_RECORD or KX_RECORD_FRIEND.
template <class T>
concept Record = requires(T& value) {
    KxVisitRecord(value, records_detail::ProbeVisitor{});
};

/// Specialised by KX_RECORD_ARRAY_FORM: a record also read from an array of
/// its fields in declaration order ([x, y] for {"x": .., "y": ..}).
template <class T>
struct RecordArrayForm : std::false_type {};

/// One enumerator and its name in content.
template <class E>
struct EnumName {
    E value;
    std::string_view name;
};

/// Specialised by KX_RECORD_ENUM: an enumeration read and written by name.
template <class E>
struct RecordEnumNames;

/// An enumeration declared with KX_RECORD_ENUM.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    {RecordEnumNames<E>::Names()};
};

/// Handed to a record's KxCheckRecord after its fields were read: each check
/// that fails logs one line naming the document and the field.
class RecordCheck {
public:
    RecordCheck(const records_detail::ReadScope& scope, const records_detail::FieldPath* path)
        : scope_(scope), path_(path) {}

    /// Brings `value` into [lo, hi] (a NaN goes to lo).
    template <class T>
    void Clamp(const char* field, T& value, T lo, T hi) {
        if (value >= lo && value <= hi) return;
        const T was = value;
        value = (value > hi) ? hi : lo;
        ReportClamped(field, ToText(was), ToText(lo), ToText(hi));
    }
    /// For an enumeration read as a number: a value outside [first, last] is logged
    /// and becomes `fallback`.
    template <class E>
    void Enum(const char* field, E& value, E first, E last, E fallback) {
        static_assert(std::is_enum_v<E>);
        using U = std::underlying_type_t<E>;
        const auto raw = static_cast<U>(value);
        if (raw >= static_cast<U>(first) && raw <= static_cast<U>(last)) return;
        value = fallback;
        ReportReplaced(field, std::to_string(raw), std::to_string(static_cast<U>(first)),
                       std::to_string(static_cast<U>(last)), std::to_string(static_cast<U>(fallback)));
    }
    /// Logs `problem` against `field` when `ok` is false; the read counts as failed.
    void Require(bool ok, const char* field, std::string_view problem);

private:
    template <class T>
    static std::string ToText(T v) {
        if constexpr (std::is_same_v<T, float>) return FloatText(v);
        else if constexpr (std::is_floating_point_v<T>) return FloatText(static_cast<double>(v));
        else return std::to_string(v);
    }
    // The shortest text that reads back as the value ("0.05", not "0.05000000074505806").
    static std::string FloatText(float v);
    static std::string FloatText(double v);
    void ReportClamped(const char* field, const std::string& was, const std::string& lo, const std::string& hi);
    void ReportReplaced(const char* field, const std::string& was, const std::string& lo, const std::string& hi,
                        const std::string& now);

    const records_detail::ReadScope& scope_;
    const records_detail::FieldPath* path_;
};

}  // namespace kestrix::engine

#define KX_RECORD_ENUM(Type, ...)                                                            \
    template <>                                                                              \
    struct kestrix::engine::RecordEnumNames<Type> {                                          \
        static constexpr ::kestrix::engine::EnumName<Type> kNames[] = {__VA_ARGS__};         \
        static constexpr const ::kestrix::engine::EnumName<Type>* Names() { return kNames; } \
        static constexpr std::size_t kCount = sizeof(kNames) / sizeof(kNames[0]);            \
    };

/// Lets the record `Type` also be read from an array holding its fields in order.
#define KX_RECORD_ARRAY_FORM(Type) \
    template <>                    \
    struct kestrix::engine::RecordArrayForm<Type> : std::true_type {};
