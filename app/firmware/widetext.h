#pragma once
#include <string>

// Wide texts of the programming-library calls (paths, log messages) to and
// from UTF-8; wchar_t holds UTF-32 here.
std::string wideToUtf8(const wchar_t *text);
std::wstring utf8ToWide(const std::string &text);
