#pragma once
#include <cstdint>
#include <filesystem>
#include <span>

// Creates or replaces path with exactly these bytes; false if any step fails.
bool WriteByteFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
