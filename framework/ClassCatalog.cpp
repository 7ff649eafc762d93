/*
 * Holds the one game-wide catalog, built on the first Game() call.
 */
#include "framework/ClassCatalog.h"

namespace TovikFrameWork {

ClassCatalog& ClassCatalog::Game() {
  static ClassCatalog catalog;
  return catalog;
}

}  // namespace TovikFrameWork
