// The game's own cosine, sine and arc tangent, in plain double arithmetic, so every build (any
// compiler, C library or processor) computes the very same numbers and a recorded run flies the
// same everywhere. Accurate to within one unit in the last place over all finite doubles.
#pragma once

double Cos(double x);
double Sin(double x);
double ArcTan(double x);
