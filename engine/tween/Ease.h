#pragma once

namespace Engine {

// The curves a tween can follow from its start value (0) to its end value (1).
//   Linear    constant speed.
//   OutQuad   1 - (1 - t)^2: starts fast, slows into the end. The default of every tween.
//   OutCubic  1 - (1 - t)^3: like OutQuad, slowing harder.
//   OutBack   overshoots the end a little and settles back; the overshoot parameter (1.70158
//             unless set) says by how much (0 is OutCubic-like with no overshoot).
//   Flash     goes back and forth: the overshoot parameter is the number of flashes n (rounded,
//             0 unless set), the time is cut into 2n + 1 equal parts that rise to the end value,
//             fall back, rise, ... and end on the end value. The period parameter p (0..1, 1
//             unless set) damps the flashes: the k-th fall (k = 1..n) goes back by p^(k-1) of
//             the way, so p = 1 falls all the way to the start every time and p = 0.5 falls
//             back 1, 0.5, 0.25, ... With no flashes it is a plain Linear move.
//   OutFlash  the Flash curve run on OutQuad time, so it slows towards the end; with no flashes
//             it is a plain OutQuad move.
enum class Ease { Linear, OutQuad, OutCubic, OutBack, Flash, OutFlash };

}  // namespace Engine
