// Touches the type of toys::Listed by calling its StaticType.
void RegisterToysTypes() {
    toys::Listed::StaticType();
}
