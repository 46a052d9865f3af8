// Registers toys::Forgotten, a type that RegisterToysTypes does not name.
FACILITY_REGISTER(toys::Forgotten)
