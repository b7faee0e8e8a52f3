/*
 * Only a declaration: code that calls Low() must link its definition.
 */
#pragma once
int Low();
