/*
 * Hands caller-ID events to the poll. The base TakeCall serves devices through GetCallerID, with
 * no arrival time and no answer. QueuedCallerIdDevice keeps events first-in first-out, each
 * stamped by its clock when pushed. GetNewAnswer peeks at the front event, and each fetch removes
 * it only when its kind matches, so the poll must call the fetch for the kind reported; otherwise
 * that event stays at the front.
 */
#include "calls/caller_id_device.h"

namespace cabdesk {

void CallerIdDevice::TakeCall(IncomingCall* call) {
  GetCallerID(&call->device, &call->line, &call->number);
  // An invalid time tells the intake the source cannot say when the call arrived.
  call->arrived = QDateTime();
  call->answer = nullptr;
}

// The current time stamps events until SetArrivalClock replaces the clock.
QueuedCallerIdDevice::QueuedCallerIdDevice() : clock_([] { return QDateTime::currentDateTime(); }) {}

int QueuedCallerIdDevice::GetNewAnswer() { return events_.empty() ? kAnswerNothing : events_.front().answer; }

void QueuedCallerIdDevice::GetCallerID(int* device, int* line, QString* number) {
  // A fetch of the wrong kind leaves the outputs untouched and the event queued.
  if (events_.empty() || events_.front().answer != kAnswerCall) return;
  const Event e = events_.front();
  events_.pop_front();
  if (device) *device = e.device;
  if (line) *line = e.line;
  if (number) *number = e.number;
}

void QueuedCallerIdDevice::TakeCall(IncomingCall* call) {
  if (events_.empty() || events_.front().answer != kAnswerCall) return;
  // The reply is moved out, so the intake gets the event's one answer callback; GetCallerID drops
  // it along with the event.
  Event e = std::move(events_.front());
  events_.pop_front();
  call->device = e.device;
  call->line = e.line;
  call->number = e.number;
  call->arrived = e.arrived;
  call->answer = std::move(e.reply);
}

void QueuedCallerIdDevice::GetDeviceDisConnect(int* device) {
  if (events_.empty() || events_.front().answer != kAnswerDisconnected) return;
  const Event e = events_.front();
  events_.pop_front();
  if (device) *device = e.device;
}

void QueuedCallerIdDevice::PushCall(int device, int line, const QString& number, CallAnswer answer) {
  // The arrival stamp is the clock's reading at push time, not when the poll fetches the call.
  events_.push_back({kAnswerCall, device, line, number, clock_(), std::move(answer)});
}

void QueuedCallerIdDevice::PushDisconnect(int device) {
  events_.push_back({kAnswerDisconnected, device, 0, {}, clock_(), {}});
}

}  // namespace cabdesk
