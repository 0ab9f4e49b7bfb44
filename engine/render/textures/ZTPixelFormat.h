#pragma once
// Pixel formats of the engine's textures. The value is what a texture records
// as its format; the image, text and PVR loaders choose one.

using ztPixelFormat = int;
inline constexpr ztPixelFormat kZTPixelFormatRGBA8888 = 0;  // 32 bits
inline constexpr ztPixelFormat kZTPixelFormatRGB888 = 1;    // 24 bits of colour, counted as 32
inline constexpr ztPixelFormat kZTPixelFormatRGB565 = 2;    // 16 bits
inline constexpr ztPixelFormat kZTPixelFormatA8 = 3;        // 8 bits of alpha
inline constexpr ztPixelFormat kZTPixelFormatI8 = 4;        // 8 bits of luminance (PVR files only)
inline constexpr ztPixelFormat kZTPixelFormatAI88 = 5;      // 8 bits of luminance, 8 of alpha
inline constexpr ztPixelFormat kZTPixelFormatRGBA4444 = 6;  // 16 bits
inline constexpr ztPixelFormat kZTPixelFormatRGB5A1 = 7;    // 16 bits
inline constexpr ztPixelFormat kZTPixelFormatPVRTC4 = 8;    // compressed, 4 bits (PVR files only)
inline constexpr ztPixelFormat kZTPixelFormatPVRTC2 = 9;    // compressed, 2 bits (PVR files only)
