#pragma once
// How the queue holds paths: the file system's bytes, shown decoded.
#include <string>

#include <QFile>
#include <QString>

namespace queuepaths {

inline std::string FileBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }
inline QString Shown(const std::string& path) { return QFile::decodeName(path.c_str()); }

}  // namespace queuepaths
