#pragma once
// Subcommands export, --time export and record; returns -1 when argv is none of them.
int jobsBench(int argc, char **argv);
