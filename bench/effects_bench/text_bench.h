#pragma once

// Times every subtitle effect (or the one named) over FRAMES frames of a 1080p title; 0 on success.
int runTextBench(int argc, char **argv);
