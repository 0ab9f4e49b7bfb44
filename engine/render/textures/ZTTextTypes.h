#pragma once
// Text layout settings shared by text textures and labels. The values are
// handed to the platform's text drawing unchanged.

// Horizontal alignment inside the text box.
using ztHAlignment = int;
inline constexpr ztHAlignment kZTTextAlignmentLeft = 0;
inline constexpr ztHAlignment kZTTextAlignmentCenter = 1;
inline constexpr ztHAlignment kZTTextAlignmentRight = 2;

// Vertical alignment inside the text box.
using ztVAlignment = int;
inline constexpr ztVAlignment kZTVerticalTextAlignmentTop = 0;
inline constexpr ztVAlignment kZTVerticalTextAlignmentCenter = 1;
inline constexpr ztVAlignment kZTVerticalTextAlignmentBottom = 2;

// How lines break and how text that does not fit is cut.
using ztLineBreakMode = int;
inline constexpr ztLineBreakMode kZTLineBreakModeWordWrap = 0;
inline constexpr ztLineBreakMode kZTLineBreakModeCharacterWrap = 1;
inline constexpr ztLineBreakMode kZTLineBreakModeClip = 2;
inline constexpr ztLineBreakMode kZTLineBreakModeHeadTruncation = 3;
inline constexpr ztLineBreakMode kZTLineBreakModeTailTruncation = 4;
inline constexpr ztLineBreakMode kZTLineBreakModeMiddleTruncation = 5;
