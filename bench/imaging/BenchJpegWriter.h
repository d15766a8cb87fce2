#pragma once

#include <functional>
#include <string>

// Writes a baseline JPEG of quality 85 for the benchmarks, gray or R, G, B; fillRow(y, pRow) gives
// row y's samples (nWidth of them, times three for colour). Exits the process when the file cannot
// be made, since no figure would mean anything without it.
void WriteBenchJpeg(const std::string& strPath, int nWidth, int nHeight, bool bGray,
                    const std::function<void(int nY, unsigned char* pRow)>& fillRow);
