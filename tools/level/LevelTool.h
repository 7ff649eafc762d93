#pragma once

// brindle-level: writes a level template (a LevelController at the root, the level's entities
// below it, the finish and its score blocks) from a compact text description, so that levels are
// data written by hand rather than hand-edited JSON.
//
//   brindle-level build IN.level OUT.prefab
//   brindle-level table OUT.txt IN.level...   the Level table's text form: a row per description,
//                                             in the order given, ids from 1
//
// The description is one item per line; "#" starts a comment; numbers are world units, z along
// the track from the player's birth point, x across it (negative to the left, |x| ≤ 5):
//
//   name Level_01          the template's root name (the Level table's Path)
//   length 400             the finish line's z; every item stands before it
//   blocks 15.6            optional: spacing of the numbered score blocks beyond the finish
//   theme 7cb342,558b2f bdbdbd,9e9e9e 2e7d32
//                          the level's colours for its table row: the grass stops, the track
//                          stops (hexadecimal, comma-separated, up to 8, blended along the
//                          track) and the trees' colour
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

  // The Level table row of the description, with the id `id` ("1\tLevel_01\t..."). Throws as
  // Build does, and when the description has no theme or a length that is not a whole number.
  static std::string TableRow(std::string_view text, std::string_view source, int id);
  // The Level table's text form (a header line, then a row per description file in order).
  static std::string Table(const std::vector<std::string>& descriptionFiles);

  // The command line above. Returns the exit code: 0 done, 1 a description could not be read or
  // built or the output not written (the old output is then left as it was), 2 usage.
  static int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
};

}  // namespace Brindle
