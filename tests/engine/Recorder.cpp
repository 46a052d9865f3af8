/*
 * Publishes the recorder's fields and methods by name, which lets scenes set "label" or
 * "recordFrames", and registers both recorder types.
 */
#include "Recorder.h"

namespace test {

void Recorder::Reflect(engine::Reflector<Recorder>& r) {
    r.Field("label", &Recorder::label)
        .Field("recordFrames", &Recorder::recordFrames)
        .Field("other", &Recorder::other)
        .Field("text", &Recorder::text)
        .Field("received", &Recorder::received)
        .Method("Ping", &Recorder::Ping)
        .Method("Take", &Recorder::Take);
}

void EarlyRecorder::Reflect(engine::Reflector<EarlyRecorder>& r) {
    // Below a plain Recorder's order, so its hooks run first.
    r.ExecutionOrder(-100);
}

}  // namespace test

FACILITY_REGISTER_IN_PROGRAM(test::Recorder)
FACILITY_REGISTER_IN_PROGRAM(test::EarlyRecorder)
