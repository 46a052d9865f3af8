/*
 * Declares the class without defining it, enough for pointers and references.
 */
#pragma once
class Second;
