// The benchmarks the bench program runs; each prints its figures and asserts nothing.
#pragma once

bool ReceiveBench(int baud, int seconds, bool textMode);
void DisplayCostBench();
void MemoryBench();
void SendLatencyBench();
