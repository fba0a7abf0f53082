// MulDiv: number × numerator / denominator rounded to the nearest integer
// (half away from zero, as Windows does); -1 when the denominator is 0.
// Dialog units and point sizes are converted with it in every binary.
#pragma once

int MulDiv(int number, int numerator, int denominator);
