#pragma once
// The weekly watch's texts that more than one view shows.
#include <string>

#include "store/CollectionStore.h"

namespace dp {

// "连衣裙  全网/人气/前3页  我的宝贝2件" (the own items only when there are some).
std::string WatchListLine(const WatchedKeyword& keyword);

}  // namespace dp
