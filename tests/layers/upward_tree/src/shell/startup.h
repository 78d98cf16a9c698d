// Stands in for the top layer's header in the include check's own test.
#pragma once
