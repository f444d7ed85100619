The truss and its symbols
6
2.5   2.   7.   4.
0.2E-02   1
0.2E-02   1
0.5E-03   2
100.
1      7850.   0.21E+09   1600000.   0.   0.   0.
2      7850.   0.2E+09   500000.   0.   0.   0.
m                   
m2                  
kN                  
END of Geom InputFile
