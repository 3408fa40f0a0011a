// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmarks the bench program runs; each prints its figures and asserts nothing.
#pragma once

// With `probeClicks`, also the wait from a click to its handler while receiving.
// With `network`, the board is reached through ser2net (RFC 2217 on loopback).
// With `textLog`, a text log runs meanwhile; its writer thread's CPU is counted in.
// With `held`, the About box holds the window every 10 s for 3 s, and its thread stops for 2 s
// once halfway.
bool ReceiveBench(int baud, int seconds, bool textMode, bool probeClicks = false,
                  bool network = false, bool textLog = false, bool held = false);
// Wake-ups a second of every thread and CPU with the port ON and nothing coming, beside a bare
// loop that sleeps 5 ms.
void IdleWakeBench(int seconds);
// The wait from a click to its handler with the port ON and nothing coming in.
void IdleClickBench(int seconds);
void DisplayCostBench();
void MemoryBench();
void SendLatencyBench();
void KeyLatencyBench();
// From a byte written at the board to the pane's paint that shows it.
void ShowLatencyBench();
// The wait from a click to its handler while a board refuses to read a full command, or (with
// `network`) while a server floods the port and reads nothing.
void StallClickBench(int seconds, bool network);
