// The benchmarks the bench program runs; each prints its figures and asserts nothing.
#pragma once

// With `probeClicks`, also the wait from a click to its handler while receiving.
bool ReceiveBench(int baud, int seconds, bool textMode, bool probeClicks = false);
void DisplayCostBench();
void MemoryBench();
void SendLatencyBench();
