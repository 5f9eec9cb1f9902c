#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/Log.h"
#include "engine/resources/RecordFields.h"

namespace kestrix {

/// A key value of a table row: integer keys compare as integers, text keys as text.
using TableKey = std::variant<int64_t, std::string>;

/// A read-only table of records of type T with a key field named by primaryKeyName.
template <class T>
class BNDataTable {
public:
    std::vector<T> records;
    std::string primaryKeyName;

    /// Loads a table asset: {"records": [...], "primaryKeyName": "..."}. False when the
    /// asset is missing or is not a table (one log line). Defined in
    /// data/BNDataTableLoad.h, so only the files that load tables read JSON.
    bool Load(std::string_view resourcePath);

    /// First record in table order whose key equals `value`, or null.
    template <class V>
    const T* GetRecord(const V& value) const {
        int i = NormalSearch(0, static_cast<int>(records.size()), ToKey(value));
        return i >= 0 ? &records[static_cast<size_t>(i)] : nullptr;
    }

    /// Linear search over [index, index + length); -1 when nothing matches or the range is bad.
    int NormalSearch(int index, int length, const TableKey& value) const {
        if (!CheckRange(index, length)) return -1;
        for (int i = index; i < index + length; ++i) {
            auto key = KeyOf(records[static_cast<size_t>(i)]);
            if (key && *key == value) return i;
        }
        return -1;
    }

    /// Binary search over a range sorted by key; the bitwise complement of the
    /// insertion point when absent.
    int BinarySearch(int index, int length, const TableKey& value) const {
        if (!CheckRange(index, length)) return -1;
        int lo = index, hi = index + length - 1;
        while (lo <= hi) {
            int mid = lo + (hi - lo) / 2;
            auto key = KeyOf(records[static_cast<size_t>(mid)]);
            if (!key || key->index() != value.index()) {
                engine::Log::Error("Comparing threw an exception.");
                return ~lo;
            }
            if (*key == value) return mid;
            if (*key < value) {
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        return ~lo;
    }

    /// Every record with the key: nearest earlier matches first, then the found one,
    /// then later ones. Nothing (not an empty list) when absent.
    template <class V>
    std::optional<std::vector<T>> GetRecords(const V& v) const {
        TableKey value = ToKey(v);
        int found = BinarySearch(0, static_cast<int>(records.size()), value);
        if (found < 0) return std::nullopt;
        std::vector<T> out;
        for (int i = found - 1; i >= 0 && KeyOf(records[static_cast<size_t>(i)]) == value; --i)
            out.push_back(records[static_cast<size_t>(i)]);
        out.push_back(records[static_cast<size_t>(found)]);
        for (int i = found + 1; i < static_cast<int>(records.size()) && KeyOf(records[static_cast<size_t>(i)]) == value;
             ++i)
            out.push_back(records[static_cast<size_t>(i)]);
        return out;
    }

private:
    template <class V>
    static TableKey ToKey(const V& v) {
        if constexpr (std::is_enum_v<V>) {
            return static_cast<int64_t>(v);
        } else if constexpr (std::is_integral_v<V>) {
            return static_cast<int64_t>(v);
        } else {
            return std::string(v);
        }
    }

    bool CheckRange(int index, int length) const {
        if (index < 0) {
            engine::Log::Error("index is less than the lower bound of array.");
            return false;
        }
        if (length < 0) {
            engine::Log::Error("Value has to be >= 0.");
            return false;
        }
        if (static_cast<size_t>(index) + static_cast<size_t>(length) > records.size()) {
            engine::Log::Error("index and length do not specify a valid range in array.");
            return false;
        }
        return true;
    }

    // The key field is found by name through the record's field list.
    std::optional<TableKey> KeyOf(const T& record) const {
        std::optional<TableKey> key;
        KxVisitRecord(record, [&](const char* name, const auto& field) {
            if (key || primaryKeyName != name) return;
            using F = std::decay_t<decltype(field)>;
            if constexpr (std::is_enum_v<F> || std::is_integral_v<F>) {
                key = static_cast<int64_t>(field);
            } else if constexpr (std::is_same_v<F, std::string>) {
                key = field;
            }
        });
        return key;
    }
};

}  // namespace kestrix
