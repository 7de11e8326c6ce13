#pragma once
#include "search/search_view.h"

class SharedRandom;

// What StartSearch asks for.
struct SearchRequest {
  bool random = false;  // start from the whole set instead of the given view
  int function = 0;
  bool julia = false;
  SearchView start;  // the caller's corner and Zoom (ignored when random)
  double rotate = 0.0;
  bool slow = false;
  int limit = 256;
  int iterationRange = 900;
};

// The finder's pixel size and the ReferenceHeight its callers' Zoom refers to.
struct SearchSize {
  int width = 1024;
  int height = 768;
  int referenceHeight = 768;
};

// The view and depth a search starts with. Draws from `random` in the order
// of the search set-up (d, then for random searches the start box; the
// ShortRandom draws of the depth), and redraws the shared search weights.
struct SearchPlan {
  SearchView view;
  int depth = 2;
};
SearchPlan PlanSearch(const SearchRequest& request, const SearchSize& size, SharedRandom& random);

// trunc(ln(iterationRange) / ln(d x 1.4 + 1.7) - 3): the depth of a random
// search before its random additions.
int RandomDepthBase(int iterationRange, double d);
