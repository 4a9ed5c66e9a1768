// Byte values, limits and classes of the heading scan, shared by its files.
#pragma once

#include <array>
#include <cstdint>

#include "headscan/state.h"

constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kFormFeed = 0x0C;
constexpr uint8_t kMarker = 0x83;       // ends the heading that stands before it
constexpr uint8_t kHyphenByte = 0xA9;   // printed as '-'
// Two letters beyond ASCII that count as letters, in the PC's character set.
constexpr uint8_t kSmallOUmlaut = 0x94;  // ö
constexpr uint8_t kSmallOGrave = 0x95;   // ò

constexpr int kTitleSearch = 100;    // bytes searched for the first line feed
constexpr int kFormFeedWindow = 10;  // bytes looked at from a form feed
constexpr uint8_t kMarkerHold = 10;
constexpr uint8_t kCapsForHeading = 4;
constexpr uint8_t kSpacesBeforeGap = 15;
// Letters and text bytes print; everything else stops a heading.
enum class TextClass : uint8_t { Stop, Text, Letter };

extern const std::array<TextClass, 256> kTextClasses;
// A line feed is counted in the scan, to 255.
void count_line_feed(HeadingScan& scan, uint8_t b);
// The class of b, with count_line_feed on the way.
TextClass classify_and_count(HeadingScan& scan, uint8_t b);

inline bool printable(uint8_t b) { return kTextClasses[b] != TextClass::Stop; }
