#pragma once

#include <algorithm>
#include <cstdio>
#include <vector>

// The times of one measure over several runs, printed as median, min and max.
struct BenchFigures
{
    std::vector<double> colMs;
    void Add(double dblMs) { colMs.push_back(dblMs); }
    // dblGoal <= 0: the measure has no goal.
    void Print(const char *strWhat, double dblGoal)
    {
        std::sort(colMs.begin(), colMs.end());
        const double dblMedian =
            colMs.size() % 2 ? colMs[colMs.size() / 2] : (colMs[colMs.size() / 2 - 1] + colMs[colMs.size() / 2]) / 2;
        std::printf("  %-58s median %8.1f  min %8.1f  max %8.1f ms", strWhat, dblMedian, colMs.front(), colMs.back());
        if (dblGoal > 0)
            std::printf(" (goal < %.0f)", dblGoal);
        std::printf(", %zu runs\n", colMs.size());
    }
    double Median() const
    {
        std::vector<double> colSorted = colMs;
        std::sort(colSorted.begin(), colSorted.end());
        const std::size_t lngHalf = colSorted.size() / 2;
        return colSorted.size() % 2 ? colSorted[lngHalf] : (colSorted[lngHalf - 1] + colSorted[lngHalf]) / 2;
    }
    // The same for values without a unit (ratios); dblGoal <= 0: no goal.
    void PrintRatio(const char *strWhat, double dblGoal) const
    {
        const auto [itMin, itMax] = std::minmax_element(colMs.begin(), colMs.end());
        std::printf("  %-58s median %8.2f  min %8.2f  max %8.2f   ", strWhat, Median(), *itMin, *itMax);
        if (dblGoal > 0)
            std::printf(" (goal <= %.2f)", dblGoal);
        std::printf(", %zu runs\n", colMs.size());
    }
};
