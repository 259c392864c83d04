#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "midi/DeviceList.h"

namespace midibench {

inline double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Nearest-rank percentile of the values.
inline double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const std::size_t rank = static_cast<std::size_t>(std::ceil(p / 100.0 * values.size()));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

// The list index of the bench's own virtual port (named "client:port"); -1 when it is not listed.
inline int IndexOfPort(const midi::TDeviceList& devices, const std::string& port) {
    for (int i = 0; i < devices.Count(); ++i)
        if (devices.Strings(i).find(":" + port) != std::string::npos)
            return i;
    return -1;
}

} // namespace midibench
