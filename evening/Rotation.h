#pragma once
// The singers of an evening taking turns: in the order they first joined (as
// the host moves them), each singing their next song, a singer away keeping
// their place but skipped until back. Plain logic over the waiting songs'
// singers; the queue arranges and plays what it gives.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace evening {

struct Singer {
  std::string name;  ///< UTF-8; "" stands for the songs queued without a singer
  bool away = false;
};

/// The waiting songs, by their index in the list given to Rotation::Order.
struct Plan {
  std::vector<size_t> turns;  ///< in the order they play
  std::vector<size_t> held;   ///< the songs of singers away, in the order given
};

class Rotation {
 public:
  /// In turn order.
  const std::vector<Singer>& Singers() const { return mSingers; }
  bool Has(const std::string& name) const { return Find(name).has_value(); }
  bool Away(const std::string& name) const;
  /// The one who sang last (singing now, or in the pause after); the next
  /// turn is the following singer's.
  const std::optional<std::string>& LastSinger() const { return mLast; }

  /// A singer seen for the first time joins at the end of the round (the end
  /// of the turn order); one already there keeps their place.
  void Join(const std::string& name);
  /// The singer leaves the rotation; when they sang last, the turn passes to
  /// the one who followed them.
  void Remove(const std::string& name);
  /// Moves the singer by places in the turn order (negative: earlier), kept within it.
  void Move(const std::string& name, int by);
  void SetAway(const std::string& name, bool away);
  /// name (joined when new) has begun to sing.
  void Sang(const std::string& name);
  void Clear();
  /// As stored: the singers in turn order and the last one.
  void Restore(std::vector<Singer> singers, std::optional<std::string> last);

  /// The order in which waiting songs play, given each one's singer in the
  /// queue's order: round by round from the singer after the last one, each
  /// singer their next song in that order. Singers not joined yet count as
  /// joined in the order their songs come.
  Plan Order(const std::vector<std::string>& singerOfSong) const;

 private:
  std::optional<size_t> Find(const std::string& name) const;

  std::vector<Singer> mSingers;
  std::optional<std::string> mLast;
};

}  // namespace evening
