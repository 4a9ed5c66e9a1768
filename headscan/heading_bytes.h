// Byte values, limits and classes of the heading scan, shared by its files.
#pragma once

#include <array>
#include <cstdint>

#include "headscan/headscan.h"

constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kFormFeed = 0x0C;
constexpr uint8_t kMarker = 0x83;       // ends the heading that stands before it
constexpr uint8_t kHyphenByte = 0xA9;   // printed as '-'
constexpr uint8_t kLetter94 = 0x94;
constexpr uint8_t kLetter95 = 0x95;

constexpr int kTitleSearch = 100;    // bytes searched for the first line feed
constexpr int kFormFeedWindow = 10;  // bytes looked at from a form feed
constexpr uint8_t kMarkerHold = 10;
constexpr uint8_t kCapsForHeading = 4;
constexpr uint8_t kSpacesBeforeGap = 15;
// Letters and text bytes print; everything else stops a heading.
enum class TextClass : uint8_t { Stop, Text, Letter };

extern const std::array<TextClass, 256> kTextClasses;
// The class of b; a line feed is counted in the scan (to 255) on the way.
TextClass classify_text_byte(HeadingScan& scan, uint8_t b);

inline bool printable(uint8_t b) { return kTextClasses[b] != TextClass::Stop; }
