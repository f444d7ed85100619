Four modules meeting at the central node
4
1.5   1.5   3.   5.
0.2E-02   1
0.3E-02   1
0.5E-03   1
100.
1      7850.   0.21E+09   1600000.   0.   0.   0.
m                   
m2                  
kN                  
END of Geom InputFile
