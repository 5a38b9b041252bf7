// The compositor's benchmark subcommands.
#pragma once

int composeToFolder(const char *outDir);
int timeCompose();
