#pragma once
// The main window with the pick services and the pointer tool fresh for
// each test and reset afterwards.
#include "ui/MainFormFixture.h"
#include "ui/PaperEvents.h"

#include "ui/tools/Pointer.h"
#include "ui/picking/PickServices.h"

class PickServicesTest : public MainFormTest {
protected:
    void SetUp() override
    {
        MainFormTest::SetUp();
        ResetPickServices();
        ResetPointer();
    }
    void TearDown() override
    {
        ResetPickServices();
        MainFormTest::TearDown();
    }
    // The window shown with its objects validated.
    void Begin()
    {
        Start();
        form->ValidateObjects();
    }
};
