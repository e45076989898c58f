/*
 * Ties the heap blocks behind the shelf's line pointers to the life of one object. It keeps
 * references to the heap and the shelf, so both must outlive it.
 */
#include "records/shelf.h"

namespace misadose {

LineBlocks::LineBlocks(BlockHeap& heap, TopicShelf& shelf) : heap_(heap), shelf_(shelf) {
  // The slots are taken by reference, so that the shelf itself receives each pointer.
  for (TextLine*& line : shelf_.toxicities.lines) line = heap_.Allocate<TextLine>();
  for (TextLine*& line : shelf_.interventions.lines) line = heap_.Allocate<TextLine>();
  for (auto& section : shelf_.management.texts) {
    for (Line76*& line : section) line = heap_.Allocate<Line76>();
  }
}

// Writes through every pointer unchecked, so it needs a shelf whose LineBlocks is still alive.
void LineBlocks::Fill(TopicShelf& shelf, char byte) {
  for (TextLine* line : shelf.toxicities.lines) line->fill(byte);
  for (TextLine* line : shelf.interventions.lines) line->fill(byte);
  for (auto& section : shelf.management.texts) {
    for (Line76* line : section) line->fill(byte);
  }
}

LineBlocks::~LineBlocks() {
  FreeAbstracts(heap_, shelf_.nonEnglish);
  for (TextLine*& line : shelf_.toxicities.lines) heap_.Free(line);
  for (TextLine*& line : shelf_.interventions.lines) heap_.Free(line);
  for (auto& section : shelf_.management.texts) {
    for (Line76*& line : section) heap_.Free(line);
  }
}

}  // namespace misadose
