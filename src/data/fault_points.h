// Named moments inside multi-step file work (a file made under a temporary name and then
// renamed, for example) where a crash leaves a state of its own. The program passes through them
// without effect; the crash tests install a handler that stops the process there, so a kill lands
// exactly between two steps instead of wherever a timer happens to fall.
#pragma once

namespace cabdesk {

using FaultHandler = void (*)(const char* point);

inline FaultHandler& FaultHandlerSlot() {
  static FaultHandler handler = nullptr;
  return handler;
}

// Installs the handler (nullptr removes it); one per process.
inline void SetFaultHandler(FaultHandler handler) { FaultHandlerSlot() = handler; }

// Calls the handler, when there is one, with the point's name.
inline void FaultPoint(const char* point) {
  if (FaultHandler handler = FaultHandlerSlot()) handler(point);
}

// The points of the first start's file (CreateFirstDatabase).
namespace fault_points {
inline constexpr char kFirstFileTempMade[] = "first-file-temp-made";          // empty tables, no administrator yet
inline constexpr char kFirstFileBeforeRename[] = "first-file-before-rename";  // whole and closed, temporary name
inline constexpr char kFirstFileRenamed[] = "first-file-renamed";             // under its yearly name, not yet reopened
// The new year's file (CreateNewYearFile): copied, cleared, about to be compacted.
inline constexpr char kNewYearBeforeCompact[] = "new-year-before-compact";
}  // namespace fault_points

}  // namespace cabdesk
