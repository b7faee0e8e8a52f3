#pragma once
// Asks for a singer's name, the evening's singers offered.
#include <optional>

#include <QString>

class QWidget;
class QueuePlayer;

/// The name typed or chosen (empty: no singer), or none when cancelled.
/// current is offered first.
std::optional<QString> AskSingerName(QWidget* parent, const QueuePlayer& queue, const QString& title,
                                     const QString& current = {});
