#pragma once
// The snapshot code of kivsaver still names the PNG encoder by its old name.
#include "linux/png_encoder.h"

using LibpngEncoder = PngEncoder;
