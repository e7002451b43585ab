#pragma once

// Through this a node asks the scan that made it whether the scan was stopped, so that long
// folder comparisons can give up early. The node does not own its delegate.
class DQNodeDelegate
{
public:
    virtual bool stopSignaturesComparing() const = 0;

protected:
    ~DQNodeDelegate() = default;
};
