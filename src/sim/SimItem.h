#pragma once
// One item of the simulated marketplace, with the ground truth tests compare with.
#include <cstdint>
#include <string>

namespace dp::sim {

struct SimItem {
    // Texts exactly as the search page writes them (before its GBK encoding).
    std::string id;  // digits of data-item
    std::string title;
    std::string price;  // "39.00"
    std::string count;  // digits before 人付款 / 人收货
    std::string seller;
    std::string address;            // href value up to and including the id digits
    int64_t delistUnixSeconds = 0;  // inside the coming seven days
};

}  // namespace dp::sim
