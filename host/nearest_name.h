// The name a person most likely meant, for the "did you mean" of a refusal.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "host/lower_case.h"

// Edits (insert, delete, replace one character) from a to b.
inline size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The candidate fewest edits away from `given`, in any case; none when even
// that one is more than about a third of the name away. The first of equals.
inline std::optional<std::string> NearestName(const std::string& given,
                                              const std::vector<std::string>& candidates) {
    const std::string lower = LowerCase(given);
    std::optional<std::string> nearest;
    size_t nearestDistance = std::max<size_t>(2, lower.size() / 3) + 1;
    for (const std::string& candidate : candidates)
        if (const size_t distance = EditDistance(lower, LowerCase(candidate));
            distance < nearestDistance) {
            nearest = candidate;
            nearestDistance = distance;
        }
    return nearest;
}
