#include "calls/caller_id_device.h"

namespace cabdesk {

int QueuedCallerIdDevice::GetNewAnswer() { return events_.empty() ? kAnswerNothing : events_.front().answer; }

void QueuedCallerIdDevice::GetCallerID(int* device, int* line, QString* number) {
  if (events_.empty() || events_.front().answer != kAnswerCall) return;
  const Event e = events_.front();
  events_.pop_front();
  if (device) *device = e.device;
  if (line) *line = e.line;
  if (number) *number = e.number;
}

void QueuedCallerIdDevice::GetDeviceDisConnect(int* device) {
  if (events_.empty() || events_.front().answer != kAnswerDisconnected) return;
  const Event e = events_.front();
  events_.pop_front();
  if (device) *device = e.device;
}

void QueuedCallerIdDevice::PushCall(int device, int line, const QString& number) {
  events_.push_back({kAnswerCall, device, line, number});
}

void QueuedCallerIdDevice::PushDisconnect(int device) { events_.push_back({kAnswerDisconnected, device, 0, {}}); }

}  // namespace cabdesk
