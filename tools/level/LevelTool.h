#pragma once

// brindle-level: writes a level template (a LevelController at the root, the level's entities
// below it, the finish and its score blocks) from a compact text description, so that levels are
// data written by hand rather than hand-edited JSON.
//
//   brindle-level build IN.level OUT.prefab
//
// The description is one item per line; "#" starts a comment; numbers are world units, z along
// the track from the player's birth point, x across it (negative to the left, |x| ≤ 5):
//
//   name Level_01          the template's root name (the Level table's Path)
//   length 400             the finish line's z; every item stands before it
//   blocks 15.6            optional: spacing of the numbered score blocks beyond the finish
//   humans 50 -2 2         sausage humans at z 50, one per x, facing the player
//   wall 120 [X]           a wall across the track centred on X (default 0), 6 units wide
//   coins 60 0 [N [STEP]]  N coins (default 1) from z 60 at x 0, STEP apart along z (default 2)
//   purse 150 -2 [X ...]   purses at z 150, one per x
//   firering 180 0 [X ...] fire rings
//   rocket 230 0 [X ...]   rockets
//
// Objects are named after their kind and number in the order they appear ("Human_3").

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace Brindle {

class LevelTool {
 public:
  // The widest |x| an item may stand at: the track is 10 units wide.
  static constexpr double TrackHalfWidth = 5.0;
  static constexpr double DefaultBlockSpacing = 15.6;

  // The template document for the description `text`. Throws std::runtime_error naming
  // `source`, the line and the problem for anything it cannot read.
  static std::string Build(std::string_view text, std::string_view source);

  // The command line above. Returns the exit code: 0 done, 1 the description could not be read
  // or built or the template not written (the old template is then left as it was), 2 usage.
  static int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
};

}  // namespace Brindle
