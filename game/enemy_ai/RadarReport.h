#pragma once

namespace Tarvel::Kestra::Enemy {

// What an enemy's radar tells the behaviour on the object above it: whether it sees the
// player and whether it hears him. The behaviour implements it, so the radar needs nothing
// else of the behaviour.
class RadarReport {
public:
    virtual void ReportSeen(bool seen) = 0;
    virtual void ReportHeard(bool heard) = 0;

protected:
    ~RadarReport() = default;
};

}  // namespace Tarvel::Kestra::Enemy
