#pragma once

#include "PictureLoadSettings.h"

// The picture-load settings of the process: read by every download, set before loads start.
class CProcessLoadSettings {
public:
    // Also gives the pictures' bitmap budget its new limit.
    static void Set(const CPictureLoadSettings& settings);
    static CPictureLoadSettings Get();
};
