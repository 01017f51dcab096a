// The accounts, project and activities the tests' cloud service holds when it runs as a process of
// its own for trying the program's cloud windows by hand (tests/tools/CloudServiceRunner.cpp), so
// that a test can meet the same service.
#pragma once

#include <QString>

class TCloudTestService;

// user@example.com owns "Sales Team" with a charts workspace of the sample given ("Regional Sales"),
// edited now and then by editor@example.com, who may write, and an invited ID with no account;
// user2@example.com signs in with a two-factor code. All of them share one password, given back.
// Each accepted upload adds an activity naming the uploading user and the object.
QString FillCloudTourService(TCloudTestService& service, const QString& samplePath);
