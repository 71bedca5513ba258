#pragma once
// The path through a grid of candidate fundamentals, point by point, that collects the most
// score while moving at most `maxStep` grid steps from one point to the next: mains moves
// slowly, notes jump (dynamic programming, as Viterbi decoding).

#include <cstddef>
#include <vector>

// scores[point * candidates + candidate]; returns the candidate at each point.
std::vector<int> bestPath(const std::vector<float>& scores, std::size_t candidates, int maxStep,
                          double* total = nullptr);
