#pragma once

#include <string_view>

// Which decoder a picture's address or file name calls for.
enum class EPictureDecoder { NONE, JPEG, GIF };

// By the ending, ".JPG" or ".GIF" in any letter case. Only the first occurrence counts: "p.jpg/q.jpg"
// holds ".JPG" at its end, yet is no JPEG.
EPictureDecoder ChoosePictureDecoder(std::string_view strName);
