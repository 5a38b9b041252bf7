/*
 * Supplies the struct lower/Base.h derives from; includes nothing itself.
 */
#pragma once

struct Top
{
    int value = 0;
};
