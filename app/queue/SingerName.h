#pragma once
// A singer's name as the queue keeps it: UTF-8, spaces made single, none at the ends.
#include <string>

#include <QString>

inline std::string SingerName(const QString& name) { return name.simplified().toStdString(); }
